// The go-to command: a site, airspace, chart and period named on a command
// line after "-G", either the program's own or one handed over by a second
// instance.
//
//   -GSite,Airspace,Chart[,FirstDay[,LastDay]]
//   -G"Site,Airspace,Chart"      -G(Site,"House 1",Temperatures,45292,45298)
//
// Days are day numbers (days since 30 December 1899).
#pragma once

#include <QString>

#include "platform/datetime.h"

namespace faldmark {

struct TGotoCommand {
    QString Site;
    QString Airspace;
    QString Chart;
    // The chart period for the stored status: the day after the last day
    // shown (0 means up to the last logged time).
    TDateTime ViewEnd = 0;
    int ViewDays = 7;
};

// Reads the go-to fields after "-G" (the whole text when there is none); today is
// the current day number.  With fewer than four fields the period is the
// last seven days up to the last logged time.  Otherwise it runs from the
// first day to the last, both shown whole (no last day: up to today).  A
// day field that is not a whole number leaves the period's first day at 0
// or its last at today.
TGotoCommand ParseGotoCommand(const QString& text, int today);

}  // namespace faldmark
