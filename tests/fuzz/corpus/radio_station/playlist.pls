[playlist]
NumberOfEntries=1
File1=http://stream.kpl-radio.example:7052/live
Title1=Radio Sportiva
Length1=-1
Version=2
