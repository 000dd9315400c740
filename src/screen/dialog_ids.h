// The control ids of the entry dialog and the item dialog: their item
// number, labels and fields. Named here, below both dialogs, so that the
// message hook colours the same controls the dialogs make.
#pragma once

constexpr int ITEM_NUMBER_ID = 1000;
constexpr int NAME_LABEL_ID = 1001;
constexpr int ADDRESS_LABEL_ID = 1002;
constexpr int WHAT_LABEL_ID = 1003;
constexpr int NAME_FIELD_ID = 1004;
constexpr int ADDRESS_FIELD_ID = 1005;
constexpr int WHAT_FIELD_ID = 1006;
