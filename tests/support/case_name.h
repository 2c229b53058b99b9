#ifndef ALBUMHOUND_TESTS_SUPPORT_CASE_NAME_H_
#define ALBUMHOUND_TESTS_SUPPORT_CASE_NAME_H_

#include <gtest/gtest.h>

#include <string>

namespace albumhound::testing {

// Names table rows after their `name` member instead of their index.
struct CaseName {
  template <typename T>
  std::string operator()(const ::testing::TestParamInfo<T>& info) const {
    return info.param.name;
  }
};

}  // namespace albumhound::testing

#endif  // ALBUMHOUND_TESTS_SUPPORT_CASE_NAME_H_
