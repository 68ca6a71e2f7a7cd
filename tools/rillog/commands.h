// Commands of rillog that live in files of their own: each takes the
// arguments after its name and returns the exit status.
#pragma once

int CmdSite(int argc, char** argv);     // cmd_site.cpp
int CmdCleanup(int argc, char** argv);  // cmd_cleanup.cpp
