// Whole files as byte strings, and the sorted names of a folder.
#ifndef TESTS_SUPPORT_BYTE_FILES_H_
#define TESTS_SUPPORT_BYTE_FILES_H_

#include <string>
#include <vector>

namespace test_support {

void WriteBytes(const std::string& path, const std::string& bytes);
// Empty when the file cannot be read.
std::string ReadBytes(const std::string& path);
// Every entry of the folder, in byte order; none when it cannot be read.
std::vector<std::string> ListNames(const std::string& folder);

}  // namespace test_support

#endif  // TESTS_SUPPORT_BYTE_FILES_H_
