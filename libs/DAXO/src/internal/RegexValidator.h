#pragma once
// Validation of edit-box text by a regular expression (ECMAScript syntax of std::regex). Debian's
// toolkit is built without a regular-expression library, so its edit boxes, and the spinners that
// set validation strings on theirs, get one of these at creation (InstallEditboxValidators).

#include <regex>

#include <CEGUI/RegexMatcher.h>
#include <CEGUI/String.h>

namespace daxo::internal {

class RegexValidator : public CEGUI::RegexMatcher {
public:
    RegexValidator();

    // An expression std::regex cannot compile throws CEGUI::InvalidRequestException (the toolkit's
    // own behaviour for a bad validation string); the previous expression stays.
    void setRegexString(const CEGUI::String& regex) override;
    const CEGUI::String& getRegexString() const override;
    // Valid when the whole text matches; anything else is invalid.
    MatchState getMatchStateOfString(const CEGUI::String& text) const override;

private:
    CEGUI::String source_;
    std::regex regex_;
};

// From now on every edit box the toolkit creates gets its own RegexValidator, released with the box.
void InstallEditboxValidators();

}  // namespace daxo::internal
