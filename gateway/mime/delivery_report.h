// Delivery reports (multipart/report; report-type=delivery-status) as text a
// FidoNet reader can act on: which recipient failed and why, and what the
// returned message was.
#ifndef GATEWAY_MIME_DELIVERY_REPORT_H_
#define GATEWAY_MIME_DELIVERY_REPORT_H_

#include <string>
#include <string_view>

namespace zelta::mime {

// The per-recipient fields of a message/delivery-status body (RFC 3464:
// groups of header-like fields split by empty lines, the first about the
// message) as UTF-8 lines, each ending in LF: per recipient
// "Final-Recipient: " and its address (the address type dropped), an
// "Original-Recipient: " when it differs, then "Action: ", "Status: " and
// "Diagnostic-Code: " when given (folded values unfolded). Any bytes give a
// result.
std::string DeliveryStatusText(std::string_view fields);

}  // namespace zelta::mime

#endif  // GATEWAY_MIME_DELIVERY_REPORT_H_
