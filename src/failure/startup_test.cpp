/*
 * Checks that storage is built exactly once and that a failed allocation is reported as error 7
 * with the start-up location.
 */
#include "failure/startup.h"

#include <gtest/gtest.h>

#include <new>

#include "failure/failure.h"
#include "failure/report.h"

namespace pixpage {
namespace {

TEST(Startup, BuildsTheRunsStorageOnce) {
  int built = 0;
  run_startup_checks([&] { ++built; });
  EXPECT_EQ(built, 1);
}

TEST(Startup, NoMemoryForTheRunsStorageIsAnOrdinaryOutOfMemoryReport) {
  try {
    // Reaching the catch below needs a current handler whose end_run throws the Failure; otherwise
    // raise_failure aborts the process.
    run_startup_checks([] { throw std::bad_alloc(); });
    FAIL() << "no failure raised";
  } catch (const Failure& failure) {
    EXPECT_EQ(format_report(failure),
              "\r\nOut of memory in module PIXPAGE  at address 5049:0001\r\n");
  }
}

}  // namespace
}  // namespace pixpage
