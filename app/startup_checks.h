#pragma once
// What the workstation needs before its window opens: the data folder under the working
// directory with pictures it can read, and a data root (drive C:) it can write its spectra and pictures into.

#include <string>

// The first problem found, as a message for the operator; empty when all is well. Creates the
// data root when it is missing.
std::string CheckWorkstationFiles();
