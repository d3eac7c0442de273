#pragma once

#include <string>

// Every occurrence of `find` replaced by `replacement`, scanning left to right; the search
// resumes after the replaced occurrence's original length (or, when the replacement itself holds
// the found text further in, after the replacement). Plain bytes, no word boundaries.
std::string replaceAll(std::string text, const std::string& find, const std::string& replacement);

// The text of the first block comment of an ISF fragment file (between the first "/*" and the
// first "*/" after it); throws std::runtime_error when the file has none.
std::string findMetaDataHeader(const std::string& fragmentText);
