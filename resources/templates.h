#pragma once
// The workstation's dialog templates, its menu bar, its string table and its icon, as data.

#include <string>

#include "platform/widgets/dialog_template.h"

namespace res {

const platform::DialogTemplate& mainDialog();        // 102, "Tavro"
const platform::MenuTemplate& mainMenu();            // 130
const platform::DialogTemplate& aboutDialog();       // 100
const platform::DialogTemplate& graphPage();         // 132, the spectrum page
const platform::DialogTemplate& picturePage();       // 149, the Video page
const platform::DialogTemplate& informationPage();   // 150, the Cell page
const platform::DialogTemplate& coorCorrectDialog(); // 144
const platform::DialogTemplate& scellDialog();       // 145
const platform::DialogTemplate& collNumberDialog();  // 146
const platform::DialogTemplate& tparameterDialog();  // 147
const platform::DialogTemplate& instrumentSettingsDialog();  // 151, "System"

// A string of the string table; empty when there is none of that number.
std::string loadString(int id);

// The application icon (128) as the text of an XPM image.
const char* const* applicationIconXpm();

}  // namespace res
