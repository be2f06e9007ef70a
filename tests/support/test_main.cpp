// The main of every test program: the whole run keeps its preferences in a folder of its own, so
// that a test program started by hand, like one started by ctest, never reads or writes the
// user's saved zoom, and no program sees a zoom another one left.
#include "support/preference_folder.h"

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
  testing::InitGoogleTest(&argc, argv);
  const kit::test::PreferenceFolder preferences;
  if (preferences.Root().empty())
  {
    std::fputs("cannot make a preference folder for the tests\n", stderr);
    return 1;
  }
  return RUN_ALL_TESTS();
}
