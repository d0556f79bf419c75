# Pictures and cursors compiled into the office library; drawn by resources/draw_resources.py.
skarvel_add_resources(office
  OFFSPECTRUM ${CMAKE_CURRENT_LIST_DIR}/resources/OFFSPECTRUM.bmp
  KRV_OFFCUR1 ${CMAKE_CURRENT_LIST_DIR}/resources/KRV_OFFCUR1.cur
)
