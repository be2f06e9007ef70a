#pragma once
// A scratch folder of the running test's own, named for the process and the test so that
// parallel test programs never share one; anything an earlier run left there is removed.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

namespace kit::test
{

[[nodiscard]] inline std::filesystem::path FreshTestFolder(std::string_view prefix)
{
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / (std::string(prefix) + "-" + std::to_string(::getpid()) + "-" +
                                                testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

} // namespace kit::test
