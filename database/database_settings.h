#pragma once
// The database's program-wide values: the connection settings typed into the "Open" dialog and
// the values the record editor last read. Like every setting they start empty or 0 at each start
// and are never saved. DB_Name (settings.h) is shared with the test parameters.

#include <string>

extern std::string DB_SName;   // data source name
extern std::string DB_Server;  // server address
extern std::string DB_User;    // user name
extern std::string DB_Pass;    // password: kept in memory only, never shown, logged or stored

extern int DB_ID;                // record key of the editor's statements
extern int DB_Time;              // the editor's "Temperature(C)" box
extern std::string DB_Coor;      // coordinate text (the editor has no box for it: always empty)
extern std::string DB_Image;     // image path, single backslashes
extern std::string DB_Raman;     // spectrum file path, single backslashes
extern std::string DB_Identify;  // identification text (no box either: always empty)
extern int DB_Scale;             // the editor's "Humidity" box
extern int DB_Group;             // the editor's "Workspace ID" box, the group number

// Puts every value above back to its start value (for tests).
void resetDatabaseSettings();
