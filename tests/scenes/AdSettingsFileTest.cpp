// The ad settings reader: what a settings file may hold, and what it refuses (by line,
// never repeating a value).
#include <gtest/gtest.h>

#include <string>

#include "scenes/Scenes.h"

namespace {

// Runs one table of small files through the parser. A row with an empty problem must be read and
// give its banner id; in the others, the values written as SECRET act as markers, so a message
// that quotes one is caught.
TEST(AdSettingsFile, TakesWhatAnAccountGivesAndRefusesTheRestByLine) {
    struct Case {
        const char* name;
        std::string text;
        const char* problem;  // empty: read, the banner's id then `banner`
        std::string banner = "SECRET-1";
    };
    // One character over the limit of 256, so the whole string is refused and substr(1), at 256,
    // is the longest id accepted.
    const std::string longId(257, 'S');
    const Case cases[] = {
        {"a byte-order mark before the first name",
         "\xEF\xBB\xBF"
         "Banner_adUnitId = SECRET-1\n",
         ""},
        {"an empty SDK key and user id", "Ads_SDKKey =\nAds_UserId =\nBanner_adUnitId = SECRET-1\n",
         ""},
        {"tabs around a value, CRLF line ends", "Banner_adUnitId =\tSECRET-1\t\r\n", ""},
        {"an id of the longest length", "Banner_adUnitId = " + longId.substr(1) + "\n", "",
         longId.substr(1)},
        {"a name set twice",
         "Banner_adUnitId = SECRET-1\n# the other\nBanner_adUnitId = SECRET-2\n",
         "line 3: Banner_adUnitId is set a second time (first on line 1)"},
        {"an empty ad-unit id", "Ads_SDKKey =\nIntertial_adUnitId =\n",
         "line 2: Intertial_adUnitId is empty"},
        {"an escape sequence", "Banner_adUnitId = SECRET\x1b]0;title\x07\n",
         "line 1: the line holds a control character"},
        {"a carriage return inside the value", "Banner_adUnitId = SECRET\rX\n",
         "line 1: the line holds a control character"},
        {"a delete character", "Ads_UserId = SECRET\x7f\n",
         "line 1: the line holds a control character"},
        {"an id too long", "Rewarded_adUnitId = " + longId + "\n",
         "line 1: Rewarded_adUnitId is longer than 256 characters"},
        {"a byte-order mark inside the file",
         "Ads_UserId = x\n\xEF\xBB\xBF"
         "Ads_SDKKey = y\n",
         "line 2: unknown name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each row, so the default checked after a refusal can't be a value left by an
        // earlier row.
        scenes::AdSettings settings;
        std::string problem;
        const bool read = scenes::parseAdSettings(c.text, &settings, &problem);
        if (*c.problem == '\0') {
            EXPECT_TRUE(read) << problem;
            EXPECT_EQ(settings.Banner_adUnitId, c.banner);
        } else {
            EXPECT_FALSE(read);
            // rfind from position 0 is a prefix test: the message must begin with the expected
            // words and may go on after them.
            EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
            EXPECT_EQ(problem.find("SECRET"), std::string::npos) << problem;
            EXPECT_EQ(settings.Banner_adUnitId, scenes::AdSettings{}.Banner_adUnitId);
        }
    }
}

}  // namespace
