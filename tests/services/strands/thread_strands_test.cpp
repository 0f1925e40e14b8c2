// Each strand host (threads that pass a baton; where the system has them, contexts of the
// thread; fibers on Windows): a strand runs only between a Resume and its next Suspend (or its
// end), where it was set aside; and a strand is destroyed whether it never ran, ran to its end or
// was set aside in its middle.

#include "services/strands/thread_strands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#ifdef HALVICK_CONTEXT_STRANDS
#include "services/posix/context_strands.h"
#endif
#ifdef _WIN32
#include "services/strands/fiber_strands.h"
#endif

namespace halvick::test {
namespace {

template <typename Host>
class StrandsTest : public ::testing::Test {};
#if defined(HALVICK_CONTEXT_STRANDS)
using Hosts = ::testing::Types<strands::ThreadStrands, posix::ContextStrands>;
#elif defined(_WIN32)
using Hosts = ::testing::Types<strands::ThreadStrands, strands::FiberStrands>;
#else
using Hosts = ::testing::Types<strands::ThreadStrands>;
#endif
TYPED_TEST_SUITE(StrandsTest, Hosts);

TYPED_TEST(StrandsTest, EachStrandRunsOnlyBetweenItsResumeAndItsSuspend) {
  TypeParam host;
  std::vector<std::string> log;
  auto body = [&](const std::string& name) {
    return [&host, &log, name] {
      for (int i = 0; i < 3; ++i) {
        log.push_back(name + std::to_string(i));
        host.Suspend();
      }
      log.push_back(name + " ends");
    };
  };
  auto a = host.Create(body("a"));
  auto b = host.Create(body("b"));
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(log.empty());
  for (int turn = 0; turn < 4; ++turn) {
    log.push_back("main");
    host.Resume(*a);
    host.Resume(*b);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"main", "a0", "b0", "main", "a1", "b1", "main", "a2",
                                           "b2", "main", "a ends", "b ends"}));
}

TYPED_TEST(StrandsTest, DestroysStrandsThatNeverRanRanOutOrWereSetAside) {
  TypeParam host;
  int steps = 0;
  {
    auto never = host.Create([&] { ++steps; });
    auto done = host.Create([&] { steps += 10; });
    auto aside = host.Create([&] {
      steps += 100;
      host.Suspend();
      steps += 1000;
    });
    host.Resume(*done);
    host.Resume(*aside);
  }
  EXPECT_EQ(steps, 110);
}

#ifdef _WIN32
// Hosts one after another on one thread, the second made while the first's fibers are set
// aside: each comes back to the thread's own stack, and an exception thrown and caught on a
// fiber's stack stays there.
TEST(FiberStrandsTest, HostsOneAfterAnotherAndExceptionsOnAFibersStack) {
  ASSERT_TRUE(strands::FiberStrands::Available());
  std::vector<std::string> log;
  strands::FiberStrands first;
  auto aside = first.Create([&] {
    log.push_back("first");
    first.Suspend();
  });
  first.Resume(*aside);
  for (int round = 0; round < 2; ++round) {
    strands::FiberStrands host;
    auto strand = host.Create([&] {
      try {
        throw std::string("caught");
      } catch (const std::string& what) {
        log.push_back(what);
      }
      host.Suspend();
      log.push_back("again");
    });
    host.Resume(*strand);
    host.Resume(*strand);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"first", "caught", "again", "caught", "again"}));
}
#endif

}  // namespace
}  // namespace halvick::test
