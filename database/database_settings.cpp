/*
 * Defines the shared globals and a reset that names each one, so a value added here survives a
 * reset until it is listed there too.
 */
#include "database/database_settings.h"

std::string DB_SName;
std::string DB_Server;
std::string DB_User;
std::string DB_Pass;

int DB_ID = 0;
int DB_Time = 0;
std::string DB_Coor;
std::string DB_Image;
std::string DB_Raman;
std::string DB_Identify;
int DB_Scale = 0;
int DB_Group = 0;

void resetDatabaseSettings() {
  DB_SName.clear();
  DB_Server.clear();
  DB_User.clear();
  DB_Pass.clear();
  DB_ID = DB_Time = DB_Scale = DB_Group = 0;
  DB_Coor.clear();
  DB_Image.clear();
  DB_Raman.clear();
  DB_Identify.clear();
}
