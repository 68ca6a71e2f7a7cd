// The open site's airspaces: made here, where TAirspace is known, so that the
// site's own library does not depend on this one.
#include "airspace/airspace.h"
#include "platform/screen.h"
#include "sites/site.h"

namespace faldmark {

namespace {

void FreeAirspace(TAirspace* airspace) { delete airspace; }

}  // namespace

void TSite::CreateAirspaces() {
    Screen().BeginBusy(QStringLiteral("Creating Airspaces ..."));
    struct EndBusyAtExit {
        ~EndBusyAtExit() { Screen().EndBusy(); }
    } endBusy;
    Airspaces.clear();
    for (const TAirspaceDefinition& definition : AirspaceDefinitions)
    {
        TAirspaceOwner airspace(new TAirspace(*this, definition.Definition), &FreeAirspace);
        Airspaces.push_back(std::move(airspace));
    }
}

}  // namespace faldmark
