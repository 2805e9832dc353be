#pragma once
// A set-up the source-sweep window's tests share.
#include "sweep/srcswp.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <utility>

// A level sweep from -30 to 0 dBm with the RF on, the amplifier tab shown.
inline void amplifier_level_sweep(srcswp* w)
{
    w->RF_Output_Check->setChecked(true);
    w->Level_type[1]->click();
    // Levels go out on Enter.
    for (auto [box, text] : {std::pair{w->Level_sweep_start, "-30"}, std::pair{w->level_sweep_stop, "0"}}) {
        box->setText(text);
        emit box->returnPressed();
    }
    w->update_screen_x_axis();
    w->SSTab1->setCurrentIndex(5);
}
