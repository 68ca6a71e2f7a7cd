// The commands of rillog that live in files of their own (cmd_*.cpp).
// Each takes the arguments after its name and returns the exit status:
// 0 done, 1 the data could not be read, 2 bad usage.
#pragma once

#include "rillog.h"

int CmdSites(int argc, char** argv);
int CmdOpen(int argc, char** argv);
int CmdFit(int argc, char** argv);
int CmdSite(int argc, char** argv);
int CmdCleanup(int argc, char** argv);

// Lists the series of a tree: index, name, id, kind and address.
int CmdSeries(RillogHandle h);
