pos_add_test(NAME offline_tests DB SOURCES StoreCopyTest.cpp OfflineSalesTest.cpp OfflineRoundTripTest.cpp
             OfflineProgram.h UnreachableServer.h LIBS pos_program)
pos_add_test(NAME offline_unit_tests SOURCES ServerUnreachableTest.cpp LIBS pos_app)
