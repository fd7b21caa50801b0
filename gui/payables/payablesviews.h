#pragma once
// The payables windows on the account views of the receivables side; the supplier query adds its
// own menu.
#include "receivables/accountviews.h"

#include "payables/windows.h"

namespace gui {

class CuePagarView : public PartyAccountsView
{
    Q_OBJECT
public:
    CuePagarView(payables::TFormaConsultaCuePagar& window, QtUi& ui);
};

void registerPayableViews(QtUi& ui);

} // namespace gui
