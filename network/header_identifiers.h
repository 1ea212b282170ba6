// The identifiers declared by the headers that the generated programs include,
// listed at build time from the real headers (cmake/header_identifiers.cmake).
#pragma once

// The headers, as the generated programs name them in their include lines;
// ends with nullptr.
extern const char* const kGeneratedProgramHeaders[];

// Every identifier and macro of those headers that a composed parameter name
// could spell, sorted; ends with nullptr.
extern const char* const kHeaderIdentifiers[];
