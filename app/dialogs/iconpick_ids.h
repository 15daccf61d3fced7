// The icon picker's template and control ids, shared with its .rc.
#pragma once

#define IDD_ICONPICK 105

#define IDC_ICONPICK_LIST 1500
