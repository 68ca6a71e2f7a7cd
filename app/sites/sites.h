// The sites the program knows: the registered sites (TRegSite) and the one
// open site (TSite).
#pragma once

#include <memory>
#include <vector>

#include "platform/folders.h"
#include "platform/registryfile.h"
#include "sites/downloadselection.h"
#include "sites/regsite.h"
#include "sites/site.h"

namespace faldmark {

// The registered sites, sorted by display name.
using TSiteList = std::vector<std::unique_ptr<TRegSite>>;

// The name and identifier of the site registered when there is none.
inline constexpr char kDemoSiteName[] = "Demo1";
inline constexpr char kDemoSiteID[] = "1dmo";

// Reads the registered sites, as the program does at start:
// 1. turns entries of the old layout (a value "Sites" = full folder path)
//    into keys; a failure is reported as fatal and gives no site at all;
// 2. with no site registered, registers Demo1 in the main logging
//    directory and makes its folder;
// 3. reads each site (TRegSite), importing its dropped files; a site whose
//    folder is missing, or that has a value stored with another type, is
//    left out of the list and told of in the error log once a run, its
//    registration kept as it is;
// 4. once per site, rewrites the dates of its CSV, batch and model files in
//    ISO form (DateFormatChecked).
// conversionFailed, when given, tells whether step 1 failed.
TSiteList LoadSites(const TProgramFolders& folders, const RegistryFile& registry = RegistryFile(),
                    bool* conversionFailed = nullptr);

// The site of that name (ignoring case), or null.
TRegSite* FindSite(const TSiteList& sites, const QString& name);

}  // namespace faldmark
