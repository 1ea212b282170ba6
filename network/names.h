// Which node and parameter names the generated programs can carry.
#pragma once

#include <string>

// ASCII letters, digits and underscores, beginning with a letter or an
// underscore: the names become identifiers of the solver and the awk script.
bool is_plain_name(const std::string& name);

// Why a full parameter name (such as beta_A) cannot be declared in the
// generated solver beside its own identifiers; empty when it can.
std::string reserved_parameter_name_reason(const std::string& full_name);

// Why a node name cannot stand as a node of the diagram description; empty
// when it can.
std::string reserved_node_name_reason(const std::string& node_name);
