/*
 * Sorts command-line words, in order, into positional arguments, switches and valued options, and
 * stops at the first unknown or value-less option.
 */
#include "platform/arguments.h"

namespace faldmark {

bool SplitArguments(const QStringList& words, const QStringList& switches, const QStringList& valued, TArguments& out,
                    QString& problem) {
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& w = words[i];
        if (!w.startsWith(QStringLiteral("--"))) {
            out.Positional << w;
        } else if (switches.contains(w)) {
            out.Switches.insert(w);
        } else if (valued.contains(w)) {
            if (i + 1 >= words.size()) {
                problem = w + QStringLiteral(" needs a value");
                return false;
            }
            // The next word is taken as the value even when it starts with "--"; a repeated option
            // keeps its last value.
            out.Values.insert(w, words[++i]);
        } else {
            problem = QStringLiteral("unknown option ") + w;
            return false;
        }
    }
    return true;
}

}  // namespace faldmark
