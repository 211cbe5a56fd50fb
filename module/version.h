/* The one version definition of the module. The image information block and
 * the Windows version resource both take their texts from here, so that a
 * build is reproducible: nothing depends on the time of the build.
 * Plain C preprocessor only: windres reads this file too. */
#ifndef VORLANX_VERSION_H
#define VORLANX_VERSION_H

#define VORLANX_RELEASE "1.00"    /* digit, point, two digits */
#define VORLANX_BUILD_NUMBER "01" /* two digits */
#define VORLANX_BUILD_CODE "VX1"  /* letters and a digit */
#define VORLANX_MONTH_DIGITS "12"
#define VORLANX_MONTH_NAME "Dec"
#define VORLANX_DAY "18"
#define VORLANX_CENTURY "20"
#define VORLANX_YEAR_DIGITS "26"

/* The same version as numbers, for the resource's binary fields. */
#define VORLANX_VERSION_BINARY 1, 0, 1, 0

#define VORLANX_BUILD_ID                                                                       \
  VORLANX_RELEASE "." VORLANX_BUILD_NUMBER VORLANX_BUILD_CODE VORLANX_MONTH_DIGITS VORLANX_DAY \
      VORLANX_YEAR_DIGITS
#define VORLANX_BUILD_DATE \
  VORLANX_MONTH_NAME " " VORLANX_DAY " " VORLANX_CENTURY VORLANX_YEAR_DIGITS
#define VORLANX_FILE_VERSION VORLANX_RELEASE "." VORLANX_BUILD_NUMBER

#define VORLANX_MODULE_NAME "vorlanx"
#define VORLANX_FILE_NAME "vorlanx.dll"
#define VORLANX_COMPANY "vorlanx"
#define VORLANX_PRODUCT "vorlanx statistical functions"
#define VORLANX_DESCRIPTION "Average outgoing quality of double-sampling plans"
#define VORLANX_COPYRIGHT \
  " Copyright (c) " VORLANX_CENTURY VORLANX_YEAR_DIGITS " vorlanx. All rights reserved."

#endif
