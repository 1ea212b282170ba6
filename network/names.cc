/*
 * Answers three separate questions about a name: whether its spelling is allowed, whether a full
 * parameter name clashes with the solver's C++, and whether a node name clashes with the diagram
 * language. The first answer is a bool; the other two are a reason as text, where an empty string
 * means no clash. A parameter name goes through the fixed table, then the prefix rules, then the
 * identifiers listed from the headers, and the first match gives the reason. Only the set of
 * header identifiers is kept between calls.
 */
#include "network/names.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <unordered_set>

#include "network/header_identifiers.h"

namespace {

// Written as ranges because isalpha follows the current locale and could let through letters that
// are not ASCII.
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Every parameter becomes a global "double «name»;" of the generated solver,
// next to the solver's own globals and locals and to the names it takes from
// its headers under "using namespace std". A parameter with one of these
// names either fails to compile or silently takes the place of the solver's
// variable, so the screen would compute with the wrong value.
struct ReservedName {
  const char* name;
  const char* reason;
};
// These texts are handed to the caller as the reason, so they must read as the end of a sentence
// about the name.
const char kKeyword[] = "it is a C++ keyword";
const char kSolverOwn[] = "the generated solver declares it itself";
const char kStandard[] = "the generated solver uses it from the standard library";
// Names are compared whole and with regard to case, so T and t need an entry each. Names with an
// underscore matter as much as short ones, because a full name joins parameter and node: parameter
// k of a node mid would become k_mid, and size of a node t would become size_t. A new global or
// local in the solver needs an entry here.
const ReservedName kReservedNames[] = {
    // C++ keywords and alternative tokens.
    {"alignas", kKeyword},
    {"alignof", kKeyword},
    {"and", kKeyword},
    {"and_eq", kKeyword},
    {"asm", kKeyword},
    {"auto", kKeyword},
    {"bitand", kKeyword},
    {"bitor", kKeyword},
    {"bool", kKeyword},
    {"break", kKeyword},
    {"case", kKeyword},
    {"catch", kKeyword},
    {"char", kKeyword},
    {"char8_t", kKeyword},
    {"char16_t", kKeyword},
    {"char32_t", kKeyword},
    {"class", kKeyword},
    {"compl", kKeyword},
    {"concept", kKeyword},
    {"const", kKeyword},
    {"consteval", kKeyword},
    {"constexpr", kKeyword},
    {"constinit", kKeyword},
    {"const_cast", kKeyword},
    {"continue", kKeyword},
    {"co_await", kKeyword},
    {"co_return", kKeyword},
    {"co_yield", kKeyword},
    {"decltype", kKeyword},
    {"default", kKeyword},
    {"delete", kKeyword},
    {"do", kKeyword},
    {"double", kKeyword},
    {"dynamic_cast", kKeyword},
    {"else", kKeyword},
    {"enum", kKeyword},
    {"explicit", kKeyword},
    {"export", kKeyword},
    {"extern", kKeyword},
    {"false", kKeyword},
    {"float", kKeyword},
    {"for", kKeyword},
    {"friend", kKeyword},
    {"goto", kKeyword},
    {"if", kKeyword},
    {"inline", kKeyword},
    {"int", kKeyword},
    {"long", kKeyword},
    {"mutable", kKeyword},
    {"namespace", kKeyword},
    {"new", kKeyword},
    {"noexcept", kKeyword},
    {"not", kKeyword},
    {"not_eq", kKeyword},
    {"nullptr", kKeyword},
    {"operator", kKeyword},
    {"or", kKeyword},
    {"or_eq", kKeyword},
    {"private", kKeyword},
    {"protected", kKeyword},
    {"public", kKeyword},
    {"register", kKeyword},
    {"reinterpret_cast", kKeyword},
    {"requires", kKeyword},
    {"return", kKeyword},
    {"short", kKeyword},
    {"signed", kKeyword},
    {"sizeof", kKeyword},
    {"static", kKeyword},
    {"static_assert", kKeyword},
    {"static_cast", kKeyword},
    {"struct", kKeyword},
    {"switch", kKeyword},
    {"template", kKeyword},
    {"this", kKeyword},
    {"thread_local", kKeyword},
    {"throw", kKeyword},
    {"true", kKeyword},
    {"try", kKeyword},
    {"typedef", kKeyword},
    {"typeid", kKeyword},
    {"typename", kKeyword},
    {"union", kKeyword},
    {"unsigned", kKeyword},
    {"using", kKeyword},
    {"virtual", kKeyword},
    {"void", kKeyword},
    {"volatile", kKeyword},
    {"wchar_t", kKeyword},
    {"while", kKeyword},
    {"xor", kKeyword},
    {"xor_eq", kKeyword},
    // The solver's own identifiers.
    {"t0", kSolverOwn},
    {"h", kSolverOwn},
    {"tmax", kSolverOwn},
    {"Stabilization_threshold", kSolverOwn},
    {"Number_of_Equations", kSolverOwn},
    {"Number_of_Parameters", kSolverOwn},
    {"func", kSolverOwn},
    {"main", kSolverOwn},
    {"param", kSolverOwn},
    {"tmp0", kSolverOwn},
    {"infile0", kSolverOwn},
    {"uncomplete_runs", kSolverOwn},
    {"counter_shift_param_index", kSolverOwn},
    {"T", kSolverOwn},
    {"s", kSolverOwn},
    {"sys", kSolverOwn},
    {"y", kSolverOwn},
    {"hill_gamma_power", kSolverOwn},
    {"hill_source_power", kSolverOwn},
    {"rk4_half_step", kSolverOwn},
    {"rk4_step", kSolverOwn},
    {"y0", kSolverOwn},
    {"ytmp", kSolverOwn},
    {"k1", kSolverOwn},
    {"k_mid", kSolverOwn},
    {"f_out", kSolverOwn},
    {"hh", kSolverOwn},
    {"y_err", kSolverOwn},
    {"dydt_in", kSolverOwn},
    {"dydt_out", kSolverOwn},
    {"y_old", kSolverOwn},
    {"counter_stabilizes_values", kSolverOwn},
    {"counter_nan", kSolverOwn},
    {"counter_inf", kSolverOwn},
    {"t_enough", kSolverOwn},
    {"t", kSolverOwn},
    {"status", kSolverOwn},
    {"k", kSolverOwn},
    {"delta", kSolverOwn},
    {"sum_delta", kSolverOwn},
    {"ifile", kSolverOwn},
    {"argc", kSolverOwn},
    {"argv", kSolverOwn},
    {"f", kSolverOwn},
    {"par", kSolverOwn},
    {"i", kSolverOwn},
    // Names the solver relies on from its headers.
    {"cout", kStandard},
    {"cerr", kStandard},
    {"endl", kStandard},
    {"pow", kStandard},
    {"fabs", kStandard},
    {"isnan", kStandard},
    {"isinf", kStandard},
    {"exit", kStandard},
    {"std", kStandard},
    {"NULL", kStandard},
    {"vector", kStandard},
    {"ifstream", kStandard},
    {"ofstream", kStandard},
    {"ios_base", kStandard},
    {"size_t", kStandard},
    {"ssize_t", kStandard},
    {"ptrdiff_t", kStandard},
    {"nullptr_t", kStandard},
    {"max_align_t", kStandard},
    {"off_t", kStandard},
    {"fpos_t", kStandard},
    {"va_list", kStandard},
    {"float_t", kStandard},
    {"double_t", kStandard},
    {"int8_t", kStandard},
    {"int16_t", kStandard},
    {"int32_t", kStandard},
    {"int64_t", kStandard},
    {"uint8_t", kStandard},
    {"uint16_t", kStandard},
    {"uint32_t", kStandard},
    {"uint64_t", kStandard},
    {"intptr_t", kStandard},
    {"uintptr_t", kStandard},
    {"intmax_t", kStandard},
    {"uintmax_t", kStandard},
    {"EXIT_SUCCESS", kStandard},
    {"EXIT_FAILURE", kStandard},
    {"RAND_MAX", kStandard},
    {"HUGE_VAL", kStandard},
    {"M_E", kStandard},
    {"M_PI", kStandard},
    {"M_PI_2", kStandard},
    {"M_PI_4", kStandard},
    {"M_LN2", kStandard},
    {"M_LN10", kStandard},
    {"M_SQRT2", kStandard},
    {"SEEK_SET", kStandard},
    {"SEEK_CUR", kStandard},
    {"SEEK_END", kStandard},
};

// Words of the diagram description that cannot name a node (compared without
// regard to case, as the diagram language does).
const char* const kDiagramKeywords[] = {"node", "edge", "graph", "digraph", "subgraph", "strict"};

// A text shorter than the prefix is no error: compare clips its range to the text, so "gs" is
// compared with "gsl_" as it is, differs, and gives false.
bool starts_with(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool declared_by_program_headers(const std::string& name) {
  // Built once, on the first call, and only read afterwards; later calls cost one hash lookup
  // instead of a walk through the whole list.
  static const std::unordered_set<std::string> declared = [] {
    std::unordered_set<std::string> all;
    // The closing nullptr is the only mark of the end, so the list must keep it or this loop runs
    // past the array.
    for (const char* const* entry = kHeaderIdentifiers; *entry != nullptr; ++entry)
      all.insert(*entry);
    return all;
  }();
  return declared.count(name) > 0;
}

std::string lower_case(std::string text) {
  // The cast to unsigned char is needed: tolower is undefined for a negative char, which a byte
  // beyond ASCII can be.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// "_a1" passes; "1a" fails on its first character, "a-b" on its second, and an empty name at once.
bool is_plain_name(const std::string& name) {
  if (name.empty() || !(is_ascii_letter(name[0]) || name[0] == '_')) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == '_'; });
}

// The order of the tests only affects which reason is given, not whether a name is refused. A name
// in the table gets its specific reason even if a header declares it too.
std::string reserved_parameter_name_reason(const std::string& full_name) {
  for (const ReservedName& reserved : kReservedNames)
    if (full_name == reserved.name) return reserved.reason;
  // Only these two spellings count; "Gsl_x" goes on to the tests below.
  if (starts_with(full_name, "gsl_") || starts_with(full_name, "GSL_"))
    return "names beginning with gsl_ or GSL_ belong to the numerical library of the solver";
  // The implementation's own names begin with "__" or with "_" and a capital;
  // a name that begins with a letter is never one of them.
  const bool underscore_capital =
      full_name.size() >= 2 && full_name[0] == '_' && full_name[1] >= 'A' && full_name[1] <= 'Z';
  // "__x" and "_X" are refused here, while "_x" goes on to the header lookup.
  if (starts_with(full_name, "__") || underscore_capital)
    return "C++ reserves names beginning with \"__\" or with \"_\" and a capital letter";
  // Comes last because its reason is the least specific: it does not say which header declares the
  // name.
  if (declared_by_program_headers(full_name))
    return "a header that the generated programs include declares it";
  return "";
}

std::string reserved_node_name_reason(const std::string& node_name) {
  // Only the copy is lowered, so "Graph" and "GRAPH" both match "graph". The whole word must
  // match: "node1" remains allowed.
  const std::string lower = lower_case(node_name);
  for (const char* keyword : kDiagramKeywords)
    if (lower == keyword) return "it is a keyword of the network diagram description";
  return "";
}
