// The creatable classes of the new bill project wizard.

#include "plugin/ObjectCreator.h"
#include "wizard/CNewTBWizard.h"
#include "wizard/CCreateFinishPage.h"
#include "wizard/CSelectPrjTypePage.h"
#include "wizard/CSetFDKeyInfoPage.h"
#include "wizard/CSetGWKeyInfoPage.h"
#include "wizard/CSetXZKeyInfoPage.h"

QX_REGISTER_CLASS(L"corvid.rcp.wizards.qd.newwizard", CNewTBWizard);
QX_REGISTER_CLASS(L"corvid.rcp.wizards.SelectPrjTypePage", CSelectPrjTypePage);
QX_REGISTER_CLASS(L"corvid.rcp.wizards.SelectPrjTypePageNB", CSelectPrjTypePageNB);
QX_REGISTER_CLASS(L"corvid.rcp.wizards.SelectPrjTypePageTB", CSelectPrjTypePageTB);
QX_REGISTER_CLASS(L"corvid.rcp.wizards.SetGWKeyInfoPage", CSetGWKeyInfoPage);
QX_REGISTER_CLASS(L"corvid.rcp.wizards.SetXZKeyInfoPage", CSetXZKeyInfoPage);
QX_REGISTER_CLASS(L"corvid.rcp.wizards.SetFDKeyInfoPage", CSetFDKeyInfoPage);
QX_REGISTER_CLASS(L"corvid.rcp.wizards.CreateFinishPage", CCreateFinishPage);
