# The test the guide names.
add_test(NAME TestsLib COMMAND ThingTest)
