// What the expression language needs of the open site and of the airspace
// that owns a definition.  The site and the airspace implement these; the
// language knows nothing else of them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace faldmark {

class TDataSeries;

// One lookup table of the site (a column of a .qkc file).
class TExprTable {
public:
    virtual ~TExprTable() = default;
    // The table value for x, whose key is x truncated toward zero; -1 when
    // the key is absent.  May throw; the caller then keeps x untranslated.
    virtual float Lookup(float x) const = 0;
};

// The open site as the parser sees it.
class TExprSite {
public:
    virtual ~TExprSite() = default;
    // The type code ("SN", "A", ...) of the site's series of that name,
    // found ignoring case among the log manager's names; nothing when the
    // site has no such series.
    virtual std::optional<std::string> SeriesTypeCode(std::string_view name) const = 0;
    // The site's table of that name (the first one loaded wins), or null.
    virtual const TExprTable* FindTable(std::string_view name) const = 0;
};

// An airspace: the owner of a definition while it is parsed and bound, and
// the current airspace while expressions are evaluated.
class TExprAirspace {
public:
    virtual ~TExprAirspace() = default;
    // The upper-cased code that "#" stands for, and the airspace's name.
    virtual std::string Code() const = 0;
    virtual std::string Name() const = 0;
    virtual const TExprSite& Site() const = 0;
    // The airspace's own series of that name (found ignoring case), or null.
    virtual TDataSeries* FindSeries(std::string_view name) = 0;
    // The value of key `name` in the airspace's section of site.ini, or
    // `defaultValue` when the key is absent.
    virtual std::string ReadProperty(std::string_view name, std::string_view defaultValue) const = 0;
};

}  // namespace faldmark
