// The one way a call from a host, through a C entry, keeps exceptions on this side: whatever
// the call throws (memory ran out, a lock that could not be taken) becomes its failure result,
// since nothing may unwind into the host.
#pragma once

#include <utility>

namespace kit
{

template <class Result, class Call>
Result Guarded(Result failure, Call&& call) noexcept
{
  try
  {
    return std::forward<Call>(call)();
  }
  catch (...)
  {
    return failure;
  }
}

template <class Call>
void Guarded(Call&& call) noexcept
{
  try
  {
    std::forward<Call>(call)();
  }
  catch (...)
  {
  }
}

} // namespace kit
