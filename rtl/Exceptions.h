#pragma once
// Every failure of the program is an Exception: a class name and a message text.
#include <exception>
#include <string>

#include "rtl/String.h"

class Exception : public std::exception {
public:
  explicit Exception(String Message);
  const String& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FWhat.c_str(); }
  virtual const char* ClassName() const noexcept { return "Exception"; }

private:
  String FMessage;
  std::string FWhat;
};

#define RTL_DECLARE_EXCEPTION(Name, Base)                                         \
  class Name : public Base {                                                      \
  public:                                                                         \
    using Base::Base;                                                             \
    const char* ClassName() const noexcept override { return #Name; }             \
  }

RTL_DECLARE_EXCEPTION(EStreamError, Exception);
RTL_DECLARE_EXCEPTION(EReadError, EStreamError);        // "Stream read error"
RTL_DECLARE_EXCEPTION(EWriteError, EStreamError);       // "Stream write error"
RTL_DECLARE_EXCEPTION(EFileStreamError, EStreamError);
RTL_DECLARE_EXCEPTION(EFOpenError, EFileStreamError);   // "Cannot open file "%s". %s"
RTL_DECLARE_EXCEPTION(EFCreateError, EFileStreamError); // "Cannot create file "%s". %s"
RTL_DECLARE_EXCEPTION(EInOutError, Exception);          // folder creation and other I/O
RTL_DECLARE_EXCEPTION(EArgumentException, Exception);   // "Invalid characters in path"
RTL_DECLARE_EXCEPTION(EArgumentOutOfRangeException, EArgumentException); // "Argument out of range"
RTL_DECLARE_EXCEPTION(EEncodingError, Exception);       // text decoding
RTL_DECLARE_EXCEPTION(EListError, Exception);           // "Item not found"

// The fixed texts, written once.
extern const char16_t* const SReadError;          // "Stream read error"
extern const char16_t* const SWriteError;         // "Stream write error"
extern const char16_t* const SArgumentOutOfRange; // "Argument out of range"
extern const char16_t* const SInvalidCharsInPath; // "Invalid characters in path"
extern const char16_t* const SItemNotFound;       // "Item not found"
extern const char16_t* const SNoMappingForUnicode; // "No mapping for the Unicode character exists in the target multi-byte code page"
