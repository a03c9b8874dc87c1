/*
 * Opens the dialog of the controlled register in a 1180 by 720 window and prints where two combo
 * boxes and their popups land on the screen, saving pictures along the way. The test body holds no
 * expectations: its outcome is the printed numbers and the images.
 */
#include "desk/kit/kit_fixture.h"
#include "desk/kit/screen_settle.h"
#include "desk/kit/desk_dialog.h"
#include "pharmacy/register_screens.h"
#include <QComboBox>
#include <QAbstractItemView>
#include <QScreen>
#include <cstdio>
namespace tillora::test {
TEST_F(KitTest, zz_explore_combo) {
  signIn();
  window->resize(1180, 720);
  RegisterScreen* screen = makeRegisterScreen("controlled", window.get());
  screen->resize(900, 600);
  window->show(); screen->show(); QApplication::processEvents(); settleScreen(screen);
  std::printf("screen geom %dx%d\n", QGuiApplication::primaryScreen()->geometry().width(), QGuiApplication::primaryScreen()->geometry().height());
  answerNext([&](QDialog& d) {
    d.show(); QApplication::processEvents();
    for (const char* key : {"schedule", "direction"}) {
      auto* box = d.findChild<QComboBox*>(key);
      std::printf("%s count=%d pos=%d,%d\n", key, box->count(), box->mapToGlobal(QPoint()).x(), box->mapToGlobal(QPoint()).y());
      // The popup has its real place and size only once it is shown and the events have run, so
      // the view is measured after both.
      box->showPopup(); QApplication::processEvents();
      auto* v = box->view();
      std::printf("%s view h=%d rowh=%d win=%d,%d %dx%d\n", key, v->height(), v->sizeHintForRow(0), v->window()->x(), v->window()->y(), v->window()->width(), v->window()->height());
      v->window()->grab().save(QString("/tmp/lbx/reg-%1.png").arg(key));
      box->hidePopup();
    }
    d.grab().save("/tmp/lbx/reg-form.png");
    d.reject();
  });
  screen->open(Json());
  delete screen;
}
}
