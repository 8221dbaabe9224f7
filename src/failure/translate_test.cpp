// The translation against the classes of system codes that the tests write down once
// (tests/support/code_classes_*.cpp): every code of every class, in every call.
#include "failure/translate.h"

#include <gtest/gtest.h>

#include <string>

#include "support/code_classes.h"

namespace pixpage {
namespace {

using enum FileCall;
using testing::CodeClass;
using testing::PageOpen;

const char* call_name(FileCall call) {
  switch (call) {
    case kCurrentDirectory:
      return "current directory";
    case kOpenList:
      return "open list";
    case kOpenPage:
      return "open page";
    case kCreatePage:
      return "create page";
    case kSeek:
      return "seek";
    case kRead:
      return "read";
    case kWrite:
      return "write";
    case kFlush:
      return "flush";
    case kClose:
      return "close";
  }
  return "?";
}

constexpr FileCall kEveryCall[] = {
    kCurrentDirectory, kOpenList, kOpenPage, kCreatePage, kSeek, kRead, kWrite, kFlush, kClose};

TEST(Translate, EveryCodeInEveryCall) {
  for (const CodeClass& c : testing::code_classes()) {
    for (int code : c.codes) {
      for (FileCall call : kEveryCall) {
        SCOPED_TRACE(std::string(call_name(call)) + ", code " + std::to_string(code));
        EXPECT_EQ(translate_file_call_error(call, code), testing::number_in(c.numbers, call));
      }
    }
  }
}

// Only the codes of their class create the page, fall back to less access, or open a page that
// another run created meanwhile.
TEST(Translate, WhatAFailedOpenOfThePageDoesNext) {
  for (const CodeClass& c : testing::code_classes()) {
    for (int code : c.codes) {
      SCOPED_TRACE("code " + std::to_string(code));
      EXPECT_EQ(page_open_creates(code), c.page_open == PageOpen::kCreates);
      EXPECT_EQ(page_open_falls_back(code), c.page_open == PageOpen::kFallsBack);
      EXPECT_EQ(page_create_finds_one(code), c.page_open == PageOpen::kOpensAgain);
    }
  }
}

}  // namespace
}  // namespace pixpage
