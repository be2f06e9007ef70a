#include "engine/mersenne_twister.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace kit
{
namespace
{

TEST(MersenneTwister, TenThousandthWordOfTheDefaultSeedIsTheStandardsValue)
{
  MersenneTwister engine(5489u);
  uint32_t word = 0;
  for (int i = 0; i < 10000; ++i) word = engine();
  EXPECT_EQ(word, 4123659995u);
}

// Untempered bulk draws, tempered afterwards, are the same sequence and leave the engine where
// single draws would.
TEST(MersenneTwister, UntemperedDrawsTemperedFollowTheStandardSequence)
{
  for (const uint32_t seed : { 0u, 1u, 20261210u, 0xffffffffu })
  {
    SCOPED_TRACE(seed);
    std::mt19937 standard(seed);
    MersenneTwister engine(seed);
    // Runs of awkward lengths cross the 624-word refills at every offset.
    const std::size_t runs[] = { 1, 623, 2, 624, 625, 7, 1300, 0, 3, 5 };
    for (const std::size_t run : runs)
    {
      std::vector<uint32_t> words(run + 1);
      engine.GenerateUntempered(words.data(), run);
      words[run] = engine();
      for (std::size_t i = 0; i < run; ++i) words[i] = MersenneTwister::Temper(words[i]);
      for (std::size_t i = 0; i <= run; ++i)
        ASSERT_EQ(words[i], uint32_t(standard())) << "run " << run << " word " << i;
    }
  }
}

// The twist eight words at a time gives the words of the portable one, whose engine follows
// the standard sequence above wherever the processor lacks AVX2.
TEST(MersenneTwister, BothTwistsGiveTheSameWords)
{
  std::mt19937 fill(7);
  for (int round = 0; round < 20; ++round)
  {
    MersenneTwisterState portable {};
    for (uint32_t& word : portable) word = uint32_t(fill());
    if (round == 0) portable.fill(0xffffffffu);
    if (round == 1) portable.fill(0u);
    MersenneTwisterState wide = portable;
    TwistPortable(portable);
    if (!TwistWide(wide)) GTEST_SKIP() << "this processor has no AVX2";
    ASSERT_EQ(wide, portable) << "round " << round;
  }
}

} // namespace
} // namespace kit
