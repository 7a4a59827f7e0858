/*
 * Defines each program-wide setting as a plain global at its start value; resetSettings repeats
 * those values, so a new setting belongs in both places.
 */
#include "settings/settings.h"

double X_Correct = 0;
double Y_Correct = 0;
int H_Min = 0;
int H_Max = 0;
int W_Min = 0;
int W_Max = 0;
int Cell_Number = 0;
int C_Number = 0;
int T_ID = 0;
int P_ID = 0;
std::string DB_Name;
std::string DB_WID;
std::string Pname;
int Dnumber = 0;

void resetSettings() {
  X_Correct = Y_Correct = 0;
  H_Min = H_Max = W_Min = W_Max = 0;
  Cell_Number = C_Number = 0;
  T_ID = P_ID = 0;
  DB_Name.clear();
  DB_WID.clear();
  Pname.clear();
  Dnumber = 0;
}
