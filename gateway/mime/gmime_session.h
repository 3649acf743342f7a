// GMime is set up once per process, before the first message.
#ifndef GATEWAY_MIME_GMIME_SESSION_H_
#define GATEWAY_MIME_GMIME_SESSION_H_

#include <gmime/gmime.h>

#include <string>

namespace zelta::mime {

// Registers GMime's types once per process; every use of GMime comes after
// it (ParserOptions makes sure of it itself).
void StartGMime();

// Parser options shared by every call: 8-bit header text that declares no
// set is taken as UTF-8 (callers make it UTF-8 beforehand).
GMimeParserOptions* ParserOptions();

// Takes a string GMime allocated (nullptr gives ""), and frees it.
std::string TakeGString(char* text);

}  // namespace zelta::mime

#endif  // GATEWAY_MIME_GMIME_SESSION_H_
