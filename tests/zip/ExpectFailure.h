#pragma once
// EXPECT_FAILURE(statement, ExceptionClass, u"message"): the statement raises
// exactly that class (or one derived from it) with exactly that message.
#include <gtest/gtest.h>

#include "rtl/String.h"

#define EXPECT_FAILURE(Statement, Class, Text)                                   \
  do {                                                                           \
    try {                                                                        \
      Statement;                                                                 \
      ADD_FAILURE() << "no " #Class " from " #Statement;                         \
    } catch (const Class& e_) {                                                  \
      EXPECT_EQ(StrToUtf8(e_.Message()), StrToUtf8(String(Text))) << #Statement; \
    }                                                                            \
  } while (false)
