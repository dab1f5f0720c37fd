#pragma once
#include <QString>

#include <array>

// A MAC address as text: the six bytes in transmission order, each as two upper-case hexadecimal
// digits, joined by "-" (00-1A-2B-3C-4D-5E). The first 8 characters are the vendor prefix of the
// vendor list; the whole text is the MAC library's key.
QString MacToText(const std::array<unsigned char, 6> &bytes);
