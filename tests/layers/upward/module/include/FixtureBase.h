// The bottom of the fixture.
#pragma once
