// The one-line prompt's template and control ids, shared with its .rc.
#pragma once

#define IDD_PROMPT 100
#define IDC_PROMPT_LABEL 1000
#define IDC_PROMPT_TEXT 1001
