// faldmark-cli properties SITE AIRSPACE [NAME=VALUE...]
// Lists the airspace's properties as NAME=VALUE, or sets the named ones and
// writes every property, as the properties dialog does on OK.  Values are
// checked first: one that is not a number writes nothing.
#include "airspace/airspace.h"
#include "airspace/opensite.h"
#include "cli/commands.h"
#include "commands/properties.h"
#include "platform/arguments.h"
#include "platform/error.h"
#include "platform/formats.h"

namespace faldmark::cli {

int Properties(const QStringList& words) {
    TArguments args;
    QString problem;
    if (!SplitArguments(words, {}, {}, args, problem)) return Usage(problem);
    if (args.Positional.size() < 2) return Usage(QStringLiteral("properties needs SITE and AIRSPACE"));

    auto open = OpenSite(args.Positional[0]);
    TAirspace& airspace = SelectAirspace(*open->Site, args.Positional[1]);
    TPropertyValues values(airspace);
    const QStringList settings = args.Positional.mid(2);
    for (const QString& setting : settings) {
        const qsizetype eq = setting.indexOf(u'=');
        if (eq <= 0) return Usage(QStringLiteral("%1 is not NAME=VALUE").arg(setting));
        const QString name = setting.left(eq).trimmed(), value = setting.mid(eq + 1);
        const int index = values.IndexOf(name.startsWith(u'~') ? name.mid(1) : name);
        if (index < 0)
            throw Error(QStringLiteral("%1 has no property %2; its properties: %3")
                            .arg(airspace.Name.trimmed(), name, values.Names().join(QStringLiteral(", "))));
        if (!values.SetValue(index, value, Formats()))
            throw Error(QStringLiteral("'%1' is not a number (property %2); nothing was written").arg(value, name));
    }
    if (!settings.isEmpty()) values.Write();
    for (qsizetype i = 0; i < values.Names().size(); ++i) PrintLine(values.Names()[i] + u'=' + values.Values()[i]);
    return 0;
}

}  // namespace faldmark::cli
