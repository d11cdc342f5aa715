# Time limits for the tests whose inputs would make a weld that compares every pair of a
# bucket run for minutes; read by CTest after the discovered tests are defined.
set_tests_properties(WeldBound.RingCentredOnTheOriginInTheYZPlane WeldBound.FiftyMegabytesOfRandomBytes
  PROPERTIES TIMEOUT 60)
