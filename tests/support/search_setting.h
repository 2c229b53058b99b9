#ifndef ALBUMHOUND_TESTS_SUPPORT_SEARCH_SETTING_H_
#define ALBUMHOUND_TESTS_SUPPORT_SEARCH_SETTING_H_

#include <gtest/gtest.h>

#include <ostream>

#include "common/code_page.h"
#include "parse/folded_search.h"

namespace albumhound::testing {

// A code page and the widest byte filter the searches may use.
struct SearchSetting {
  const char* name;
  const char* code_page;
  SimdLevel level;
};

inline void PrintTo(const SearchSetting& s, std::ostream* os) { *os << s.name; }

// Every case of a suite derived from this runs under its setting; the
// machine's own level and the system code page come back afterwards.
class SearchSettingTest : public ::testing::TestWithParam<SearchSetting> {
 protected:
  void SetUp() override {
    SetCodePageForTesting(GetParam().code_page);
    SetSimdLevelForTesting(GetParam().level);
  }
  void TearDown() override {
    SetSimdLevelForTesting(SupportedSimdLevel());
    SetCodePageForTesting(QByteArray());
  }
};

}  // namespace albumhound::testing

#endif  // ALBUMHOUND_TESTS_SUPPORT_SEARCH_SETTING_H_
