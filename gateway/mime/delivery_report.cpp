#include "gateway/mime/delivery_report.h"

#include <vector>

#include "platform/ascii_case.h"

namespace zelta::mime {
namespace {

struct Field {
  std::string Name;
  std::string Value;
};

std::string_view Trimmed(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(" \t\r") - start + 1);
}

// "rfc822; bob@example.org" and "smtp; 550 ..." without their type.
std::string_view WithoutType(std::string_view value) {
  const std::size_t semicolon = value.find(';');
  return semicolon == std::string_view::npos ? value : Trimmed(value.substr(semicolon + 1));
}

// The groups of fields, continuation lines joined to the field before.
std::vector<std::vector<Field>> ReadGroups(std::string_view text) {
  std::vector<std::vector<Field>> groups(1);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (Trimmed(line).empty()) {
      if (!groups.back().empty()) groups.emplace_back();
    } else if ((line[0] == ' ' || line[0] == '\t') && !groups.back().empty()) {
      groups.back().back().Value.append(" ").append(Trimmed(line));
    } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
      groups.back().push_back({std::string(Trimmed(line.substr(0, colon))),
                               std::string(Trimmed(line.substr(colon + 1)))});
    }
  }
  return groups;
}

std::string_view ValueOf(const std::vector<Field>& group, std::string_view name) {
  for (const Field& field : group)
    if (platform::EqualIgnoringAsciiCase(field.Name, name)) return field.Value;
  return {};
}

void AppendLine(std::string_view name, std::string_view value, std::string* out) {
  if (value.empty()) return;
  out->append(name).append(": ").append(value) += '\n';
}

void AppendRecipient(const std::vector<Field>& group, std::string* out) {
  const std::string_view final_recipient = WithoutType(ValueOf(group, "Final-Recipient"));
  const std::string_view original = WithoutType(ValueOf(group, "Original-Recipient"));
  AppendLine("Final-Recipient", final_recipient.empty() ? original : final_recipient, out);
  if (!final_recipient.empty() && !platform::EqualIgnoringAsciiCase(original, final_recipient))
    AppendLine("Original-Recipient", original, out);
  AppendLine("Action", ValueOf(group, "Action"), out);
  AppendLine("Status", ValueOf(group, "Status"), out);
  AppendLine("Diagnostic-Code", WithoutType(ValueOf(group, "Diagnostic-Code")), out);
}

}  // namespace

std::string DeliveryStatusText(std::string_view fields) {
  std::string out;
  const std::vector<std::vector<Field>> groups = ReadGroups(fields);
  // The first group is about the message as a whole (Reporting-MTA).
  for (std::size_t i = 1; i < groups.size(); ++i) {
    const std::vector<Field>& group = groups[i];
    if (ValueOf(group, "Final-Recipient").empty() && ValueOf(group, "Original-Recipient").empty())
      continue;
    if (!out.empty()) out += '\n';
    AppendRecipient(group, &out);
  }
  return out;
}

}  // namespace zelta::mime
