-- The spectrum table, in the 26-column layout the workstation reads and writes.
-- The program never creates or alters it; set-up scripts and test fixtures run this file.
-- Written so that SQLite and MariaDB both accept it (backtick identifiers, common type names).
-- Every text column is COLLATE binary: MariaDB then keeps it as a byte string (VARBINARY,
-- MEDIUMBLOB) and stores any bytes as they come, a Latin-1 byte of a spectrum file or a path
-- as much as UTF-8, compared byte by byte; SQLite keeps text columns so anyway. Their sizes are
-- then bytes: room for 64, 255 and 1024 characters of four bytes each.
CREATE TABLE IF NOT EXISTS `data` (
  `ID` VARCHAR(256) COLLATE binary,
  `Project ID` INTEGER,
  `Name` VARCHAR(1020) COLLATE binary,
  `Temperature_sample` DOUBLE,
  `Coordinate` VARCHAR(1020) COLLATE binary,
  `Image` VARCHAR(4096) COLLATE binary,
  `Rpath` VARCHAR(4096) COLLATE binary,
  `Date` VARCHAR(256) COLLATE binary,
  `Humidity` INTEGER,
  `Raman` MEDIUMTEXT COLLATE binary,
  `Operator` VARCHAR(1020) COLLATE binary,
  `Medium` VARCHAR(1020) COLLATE binary,
  `Shaking` VARCHAR(1020) COLLATE binary,
  `Incubation time` VARCHAR(1020) COLLATE binary,
  `OD` VARCHAR(1020) COLLATE binary,
  `Note` VARCHAR(4096) COLLATE binary,
  `Slide` VARCHAR(1020) COLLATE binary,
  `Power` VARCHAR(1020) COLLATE binary,
  `Temperature` DOUBLE,
  `Note_instrument` VARCHAR(4096) COLLATE binary,
  `Laser` VARCHAR(1020) COLLATE binary,
  `Filter` VARCHAR(1020) COLLATE binary,
  `Grating` INTEGER,
  `Objective` VARCHAR(1020) COLLATE binary,
  `Acquisition time` DOUBLE,
  `Wavelength` VARCHAR(256) COLLATE binary
);
