// Declares nothing and ends in an error on its second line.
float broken = ;
