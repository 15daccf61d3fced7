// The templates and control ids of the background, app assignment,
// imported-pictures and About dialogs, shared with resources/more_dialogs.rc.
#pragma once

#define IDD_BACKGROUND 103
#define IDC_BACK_FOLLOW 1300
#define IDC_BACK_NONE 1301
#define IDC_BACK_COLOR 1302
#define IDC_BACK_PICTURE 1303
#define IDC_BACK_SWATCH 1304
#define IDC_BACK_CHOOSE 1305
#define IDC_BACK_PATH 1306
#define IDC_BACK_BROWSE 1307
#define IDC_BACK_FIT 1308
#define IDC_BACK_PREVIEW 1309
#define IDC_BACK_OPACITY 1310
#define IDC_BACK_LIST 1311

#define IDD_APPS 104
#define IDC_APPS_LIST 1400

#define IDD_PICTURES 106
#define IDC_PICTURES_LIST 1600
#define IDC_PICTURES_DELETE 1601

#define IDD_ABOUT 107
#define IDC_ABOUT_LOGO 1700
#define IDC_ABOUT_NAME 1701
#define IDC_ABOUT_VERSION 1702
#define IDC_ABOUT_PROVIDER 1703
#define IDC_ABOUT_LINK 1704
#define IDC_ABOUT_LICENSES 1705

// The About box's logo, a PNG.
#define IDR_ABOUT_LOGO 310
