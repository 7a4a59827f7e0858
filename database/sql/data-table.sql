-- The spectrum table, in the 26-column layout the workstation reads and writes.
-- The program never creates or alters it; set-up scripts and test fixtures run this file.
-- Written so that SQLite and MariaDB both accept it (backtick identifiers, common type names).
CREATE TABLE IF NOT EXISTS `data` (
  `ID` VARCHAR(64),
  `Project ID` INTEGER,
  `Name` VARCHAR(255),
  `Temperature_sample` DOUBLE,
  `Coordinate` VARCHAR(255),
  `Image` VARCHAR(1024),
  `Rpath` VARCHAR(1024),
  `Date` VARCHAR(64),
  `Humidity` INTEGER,
  `Raman` MEDIUMTEXT,
  `Operator` VARCHAR(255),
  `Medium` VARCHAR(255),
  `Shaking` VARCHAR(255),
  `Incubation time` VARCHAR(255),
  `OD` VARCHAR(255),
  `Note` VARCHAR(1024),
  `Slide` VARCHAR(255),
  `Power` VARCHAR(255),
  `Temperature` DOUBLE,
  `Note_instrument` VARCHAR(1024),
  `Laser` VARCHAR(255),
  `Filter` VARCHAR(255),
  `Grating` INTEGER,
  `Objective` VARCHAR(255),
  `Acquisition time` DOUBLE,
  `Wavelength` VARCHAR(64)
);
