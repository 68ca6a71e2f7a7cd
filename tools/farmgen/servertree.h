// What the download servers hold for a demo farm, laid out on disk for a
// plain web server to serve:
//
//   tovan/<tovan.dat>                    the server index (encrypted)
//   <server folder>/<qkt.dat>            the shared templates (encrypted)
//   <server folder>/<site>/<acc.dat>     the site's access file
//   <server folder>/<site>/<data>/       every file of the site, each
//                                        encrypted with the site's file key
//
// Every name below tovan/ and the server folder is the local name through
// the server name mapping; every folder holds a listing page, tovandir.html,
// in the style of a web server's folder index, and the server index says so.
#pragma once

#include <cstdint>
#include <string>

namespace rillog::farmgen {

struct TServerTreeParams {
    std::string folder;      // where the tree is written
    std::string farmFolder;  // the local demo farm's site folder
    int daysPast = 3;        // days of log files beyond the local farm
    uint64_t seed = 1;       // the seed the local farm was made with
    // The host the server index names ("host[:port]"), and the folder on it
    // that holds the sites.
    std::string host = "127.0.0.1:8000";
    std::string serverFolder = "vt1";
    // The user the access file grants reading, the password its access
    // text is encrypted with, and the site's file key.
    std::string user = "DemoUser";
    std::string password = "wabeskint";
    std::string fileKey = "demo-file-key";
    int siteVersion = 2;  // of the site files on the server
    bool replace = false;  // write over an earlier server tree
};

struct TServerTreeSummary {
    std::string site;          // the site's name (its folder's name)
    int localLogs = 0;         // log files of the local farm, all on the server
    int newLogs = 0;           // log files past the local farm
    int dataFiles = 0;         // files in the site's data folder
    std::string lastLocalLog;  // the local farm's newest log file
    std::string lastLog;       // the server's newest log file
};

// False with a message when the farm is no demo farm with download-named
// log files or a file cannot be written.
bool WriteServerTree(const TServerTreeParams& params, TServerTreeSummary& summary, std::string& error);

}  // namespace rillog::farmgen
