/*
 * Builds each exception's message and its UTF-8 copy for what() at construction, and defines the
 * fixed message texts.
 */
#include "rtl/Exceptions.h"

// FMessage is declared first, so it is set first and StrToUtf8 reads the moved-in text.
Exception::Exception(String Message) : FMessage(std::move(Message)), FWhat(StrToUtf8(FMessage)) {}

const char16_t* const SReadError = u"Stream read error";
const char16_t* const SWriteError = u"Stream write error";
const char16_t* const SArgumentOutOfRange = u"Argument out of range";
const char16_t* const SInvalidCharsInPath = u"Invalid characters in path";
const char16_t* const SItemNotFound = u"Item not found";
const char16_t* const SNoMappingForUnicode =
    u"No mapping for the Unicode character exists in the target multi-byte code page";
