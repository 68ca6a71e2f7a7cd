// The files and folders the program sets up when it starts: the drop folder,
// the files taken over from it, and the main logging directory.
#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace faldmark {

class TIniReg;

// When fromFolder holds name, copies it into toFolder (replacing a file of
// that name) and deletes it from fromFolder once the copy is complete.
// False when there was nothing to take or the copy failed (the file then
// stays where it was).
bool TakeOverFile(const QString& fromFolder, const QString& name, const QString& toFolder);

// The answer typed for the main logging directory as a folder path: "\"
// becomes "/", a leading "~" the home folder, and a relative path lies in
// the home folder.  Empty for a blank answer.
QString MainLogDirFromAnswer(const QString& answer);

// The main logging directory, ending in "/": the setting MainLogDir
// (default ~/Faldmark/Data/).  While that folder does not exist, ask(offered)
// is called, first with the setting; an answer naming a folder that exists
// or can be made is written to MainLogDir.  Any other answer is refused with
// the reason, shown as a warning on the screen, and asked for again with the
// answer offered.  No answer (cancelled) ends the search with nothing, and
// nothing is written; so does stop(), consulted before each question.
std::optional<QString> FindMainLogDir(TIniReg& settings,
                                      const std::function<std::optional<QString>(const QString&)>& ask,
                                      const std::function<bool()>& stop);

}  // namespace faldmark
